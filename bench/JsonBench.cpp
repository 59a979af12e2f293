// JSON reading and writing on mixed documents, 5 KB to 5 MB, taken in turn
// so that no document follows itself: each iteration goes once through all
// of them. Reading starts from the UTF-8 bytes the bridge receives and
// writing ends in the UTF-8 bytes it sends, so the conversions are timed.
// Ours (JSON2's UTF-8 reader and writer, as the bridge uses them) beside
// nlohmann's parse and dump(4), QJsonDocument's fromJson and toJson, and
// simdjson's DOM parse (the physical-limit reference). Each writer writes the
// tree its own reader made of the document's text, so that all trees lie in
// memory alike; ours also writes the tree as built member by member (the
// way a service builds an answer), which lies scattered.
#include "JSON2.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A pseudo-random document of about `bytes` bytes when indented, of a shape
// that varies with `seed`: records with texts (accents, quotes, new lines,
// an emoji), integers, reals, times, flags, nulls, nested ranges and tags.
QJsonObject mixedDocument(std::uint32_t seed, qsizetype bytes)
{
    std::uint32_t state = seed * 2654435761u + 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    QJsonArray records;
    qsizetype size = 0;
    for (int i = 0; size < bytes; ++i) {
        QJsonArray ranges;
        for (int r = 0, n = int(next() % 4); r < n; ++r)
            ranges.append(QJsonObject{{"prefix", QString("%1%2").arg(QChar('A' + int(next() % 26))).arg(QChar('A' + int(next() % 26)))},
                                      {"from", int(next() % 500000)},
                                      {"to", int(500000 + next() % 499999)}});
        QJsonObject record{
            {"id", QString("item-%1-%2").arg(seed).arg(i)},
            {"title", QString::fromUtf8("Album n\xC2\xB0 %1 \xE2\x80\x94 \"Edizione\" speciale").arg(next() % 1000)},
            {"description", QString::fromUtf8("Raccogli tutte le figurine della stagione!\nNovit\xC3\xA0: %1 pagine \xF0\x9F\x8E\x89.").arg(next() % 100)},
            {"price", double(next() % 10000) / 100},
            {"ratio", double(next()) / 16777216.0},
            {"published", 1700000000000.0 + double(next())},
            {"active", (next() & 1) != 0},
            {"note", QJsonValue(QJsonValue::Null)},
            {"cover", QString("https://cdn.example.test/albums/%1/cover.png?v=%2").arg(i).arg(next())},
            {"ranges", ranges},
            {"tags", QJsonArray{"calcio", "serie-a", QString::number(next() % 1000)}},
        };
        if (seed % 2)
            record.insert("counts", QJsonArray{int(next() % 100), int(next() % 10000), int(next())});
        size += 740 + 150 * ranges.size();
        records.append(record);
    }
    return QJsonObject{{"Success", true},
                       {"Seed", int(seed)},
                       {"Data", QJsonObject{{"version", "2.4.1"}, {"refresh", 3600000}, {"records", records}}}};
}

struct Document {
    QJsonObject built;        // built member by member
    QByteArray utf8;          // our indented text, as the bridge receives it
    QJsonValue read;          // the text read back by ours
    nlohmann::json nlohmann;  // ... by nlohmann
    QJsonDocument qt;         // ... by QJsonDocument
    simdjson::padded_string padded;
};

// The documents in the order they are taken: sizes alternate small and
// large, and the last differs from the first.
const std::vector<Document> &documents()
{
    static const std::vector<Document> docs = [] {
        std::vector<Document> all;
        const qsizetype sizes[] = {5 << 10, 1200 << 10, 20 << 10, 5 << 20, 80 << 10, 300 << 10};
        std::uint32_t seed = 1;
        for (qsizetype size : sizes) {
            Document d;
            d.built = mixedDocument(seed++, size);
            d.utf8 = JSON2::stringifyUtf8(d.built);
            d.read = JSON2::parseUtf8(d.utf8);
            if (d.read != QJsonValue(d.built) || JSON2::stringifyUtf8(d.read) != d.utf8)
                qFatal("JsonBench: a document does not read back as written");
            d.nlohmann = nlohmann::json::parse(d.utf8.begin(), d.utf8.end());
            d.qt = QJsonDocument::fromJson(d.utf8);
            d.padded = simdjson::padded_string(d.utf8.constData(), size_t(d.utf8.size()));
            all.push_back(std::move(d));
        }
        return all;
    }();
    return docs;
}

qint64 cycleBytes()
{
    qint64 total = 0;
    for (const Document &d : documents())
        total += d.utf8.size();
    return total;
}

template <typename Work>
void eachDocument(benchmark::State &state, Work work)
{
    const std::vector<Document> &docs = documents();
    for (auto _ : state) {
        for (const Document &d : docs)
            work(d);
    }
    state.SetBytesProcessed(state.iterations() * cycleBytes());
}

void BM_ourRead(benchmark::State &state)
{
    eachDocument(state, [](const Document &d) { benchmark::DoNotOptimize(JSON2::parseUtf8(d.utf8)); });
}

void BM_qtFromJson(benchmark::State &state)
{
    eachDocument(state, [](const Document &d) { benchmark::DoNotOptimize(QJsonDocument::fromJson(d.utf8)); });
}

void BM_nlohmannParse(benchmark::State &state)
{
    eachDocument(state, [](const Document &d) {
        benchmark::DoNotOptimize(nlohmann::json::parse(d.utf8.begin(), d.utf8.end()));
    });
}

void BM_simdjsonParse(benchmark::State &state)
{
    simdjson::dom::parser parser;
    eachDocument(state, [&parser, &state](const Document &d) {
        simdjson::dom::element root;
        if (parser.parse(d.padded).get(root) != simdjson::SUCCESS)
            state.SkipWithError("simdjson could not read a document");
        benchmark::DoNotOptimize(root);
    });
}

void BM_ourWrite(benchmark::State &state)
{
    eachDocument(state, [](const Document &d) { benchmark::DoNotOptimize(JSON2::stringifyUtf8(d.read)); });
}

void BM_ourWriteBuilt(benchmark::State &state)
{
    eachDocument(state, [](const Document &d) { benchmark::DoNotOptimize(JSON2::stringifyUtf8(d.built)); });
}

void BM_nlohmannDump4(benchmark::State &state)
{
    eachDocument(state, [](const Document &d) { benchmark::DoNotOptimize(d.nlohmann.dump(4)); });
}

void BM_qtToJson(benchmark::State &state)
{
    eachDocument(state, [](const Document &d) { benchmark::DoNotOptimize(d.qt.toJson(QJsonDocument::Indented)); });
}

} // namespace

BENCHMARK(BM_ourRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qtFromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_nlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_simdjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ourWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ourWriteBuilt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_nlohmannDump4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qtToJson)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    std::string sizes;
    for (const Document &d : documents()) {
        if (!sizes.empty())
            sizes += ' ';
        sizes += std::to_string(d.utf8.size());
    }
    benchmark::AddCustomContext("document_bytes", sizes);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
