// The collector's app: shows what the shell gives at start (network, session,
// valid album codes), signs the user in and out, opens external links and
// scans album codes through the shell's default service.
(function (global) {
    "use strict";

    // What the page learnt from the shell, for the eye and for tests.
    var page = global.brentolaPage = {
        started: false, baseUrl: null, hello: null, error: null,
        session: null, scan: null, busy: false
    };
    var ranges = [];

    function $(id) { return document.getElementById(id); }

    function status(text) { $("stato").textContent = text; }

    function fail(what, e) {
        page.error = what + ": " + e;
        status("Errore: " + what + " (" + e.message + ")");
    }

    function call(action, request) {
        return zorBridgeManager.call("default", action, request);
    }

    // `bytes` random bytes as upper-case hexadecimal digits.
    function hex(bytes) {
        var a = new Uint8Array(bytes);
        global.crypto.getRandomValues(a);
        return Array.prototype.map.call(a, function (b) { return ("0" + b.toString(16)).slice(-2); }).join("").toUpperCase();
    }

    // --- session -------------------------------------------------------

    // A session in the shell's record form: a connected user of status 1
    // (ready), identified by a new id and token.
    function makeSession(firstName, lastName, email) {
        var displayName = (firstName + " " + lastName).trim();
        return {
            SessionType: "",
            Connected: true,
            user: {
                Uid: hex(16),
                NickName: firstName,
                DisplayName: displayName,
                FirstName: firstName,
                LastName: lastName,
                Email: email,
                Locale: "it_IT",
                Status: 1,
                authToken: hex(16)
            }
        };
    }

    function showSession(session) {
        page.session = session;
        var user = session && session.user;
        $("utente").hidden = !user;
        $("accesso").hidden = !!user;
        if (user) {
            $("utente-nome").textContent = user.DisplayName || user.FirstName || user.Email;
            $("utente-email").textContent = user.Email || "";
        }
    }

    function signIn(event) {
        event.preventDefault();
        var firstName = $("nome").value.trim();
        var lastName = $("cognome").value.trim();
        var email = $("email").value.trim();
        var problem = !firstName ? "Inserisci il tuo nome."
            : !/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email) ? "Inserisci un indirizzo email valido." : "";
        $("accesso-errore").textContent = problem;
        $("accesso-errore").hidden = !problem;
        if (problem) return;
        var session = makeSession(firstName, lastName, email);
        $("accedi").disabled = true;
        call("sessionUpdate", session)
            .then(function () { showSession(session); status("Accesso effettuato."); })
            .catch(function (e) { fail("accesso", e); })
            .then(function () { $("accedi").disabled = false; });
    }

    function signOut() {
        $("esci").disabled = true;
        call("sessionUpdate", null)
            .then(function () { showSession(null); $("accesso").reset(); status("Sei uscito."); })
            .catch(function (e) { fail("uscita", e); })
            .then(function () { $("esci").disabled = false; });
    }

    // --- album codes ---------------------------------------------------

    function showRanges(data) {
        ranges = (data && Array.isArray(data.CodiciAlbum)) ? data.CodiciAlbum : [];
        var list = $("codici");
        list.textContent = "";
        ranges.forEach(function (r) {
            var li = document.createElement("li");
            var from = document.createElement("span");
            var to = document.createElement("span");
            from.textContent = r.min;
            to.textContent = r.max;
            li.appendChild(from);
            li.appendChild(to);
            list.appendChild(li);
        });
        $("codici-vuoto").hidden = ranges.length > 0;
    }

    // Two letters and six digits, inside one of the ranges of the
    // configuration (codes of one length compare as texts).
    function isValidCode(code) {
        if (!/^[A-Z]{2}[0-9]{6}$/.test(code)) return false;
        return ranges.some(function (r) { return code >= r.min && code <= r.max; });
    }

    // Called by the shell when the scanner is done: a record with `txt` and
    // `exact`, or null when the user closed it.
    global.onCodiceLetto = function (result) {
        page.busy = false;
        $("scansiona").disabled = false;
        var box = $("risultato");
        box.hidden = false;
        box.classList.remove("valido", "non-valido");
        if (!result) {
            page.scan = { closed: true };
            $("risultato-codice").textContent = "";
            $("risultato-nota").textContent = "Scansione annullata.";
            return;
        }
        var code = String(result.txt || "").toUpperCase();
        var valid = isValidCode(code);
        page.scan = { code: code, exact: !!result.exact, valid: valid };
        box.classList.add(valid ? "valido" : "non-valido");
        $("risultato-codice").textContent = code || "—";
        $("risultato-nota").textContent = valid
            ? (result.exact ? "Codice valido." : "Codice valido: controlla che sia letto bene.")
            : "Codice non valido per questo album.";
    };

    function scan() {
        page.busy = true;
        $("scansiona").disabled = true;
        call("ocr", { ret: "onCodiceLetto" }).catch(function (e) {
            page.busy = false;
            $("scansiona").disabled = false;
            fail("scansione", e);
        });
    }

    // --- links ---------------------------------------------------------

    function openExternal(event) {
        event.preventDefault();
        var url = event.currentTarget.getAttribute("href");
        call("openExternalUrl", { url: url }).catch(function (e) { fail("apertura link", e); });
    }

    // --- start ---------------------------------------------------------

    function onStart(startupData, baseUrl) {
        page.started = true;
        page.baseUrl = baseUrl;
        var app = (startupData && startupData.App) || {};
        var badge = $("rete");
        badge.hidden = false;
        badge.textContent = app.HasNetwork ? "In linea" : "Non in linea";
        badge.className = "badge " + (app.HasNetwork ? "online" : "offline");
        showSession(app.UserSession || null);
        showRanges(startupData && startupData.Data);
        status("Pronto.");
        // A first call checks the way to the shell's services.
        call("hello", { hello: "world", n: 1 })
            .then(function (reply) { page.hello = reply; })
            .catch(function (e) { fail("collegamento", e); });
    }

    $("accesso").addEventListener("submit", signIn);
    $("esci").addEventListener("click", signOut);
    $("scansiona").addEventListener("click", scan);
    Array.prototype.forEach.call(document.querySelectorAll("[data-esterno]"), function (a) {
        a.addEventListener("click", openExternal);
    });

    global.addEventListener("load", function () {
        zorBridgeManager.start({ page: "index" }, onStart);
    });
})(window);
