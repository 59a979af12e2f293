-- Tables of the shipped database (storage/db.sqlite). The build makes the
-- database from this file; the shell builds the same tables when the package
-- lacks the database.

-- Content cache, one row per cached item, keyed by URI. The free values and
-- the content columns carry no declared type, so every value reads back with
-- the type it was saved with.
CREATE TABLE QuarnStore (
    URI TEXT NOT NULL,
    TS INTEGER NOT NULL,
    KEY1,
    KEY2,
    KEY3,
    ContentType,
    ContentBody,
    ContentName
);
CREATE INDEX QuarnStore_URI ON QuarnStore (URI);

-- Outgoing service actions. AUTOINCREMENT keeps IDs growing even after the
-- newest rows were deleted, so equal priorities run by arrival.
CREATE TABLE ActionQueue (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    TS INTEGER NOT NULL,
    PRIORITY INTEGER NOT NULL DEFAULT 0,
    ActionId TEXT NOT NULL,
    ActionType TEXT NOT NULL,
    JsonStream TEXT NOT NULL
);
CREATE INDEX ActionQueue_Next ON ActionQueue (PRIORITY DESC, ID);
CREATE INDEX ActionQueue_ActionId ON ActionQueue (ActionId);
