// jsonEncode / jsonDecode on a configuration-sized document, with nlohmann's
// own dump(4) and parse measured beside them on the same text.
#include "Int21h.h"
#include "JSON2.h"

#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>

namespace {

// A document shaped like the publisher's configuration (settings, album code
// ranges, texts with accents and escapes, times), about 50 KB when indented.
QJsonObject configurationDocument()
{
    // The fixed seed makes every run build the same document, so figures from different runs can
    // be compared.
    std::uint32_t state = 12345;
    // A linear congruential generator that relies on unsigned wrap-around. Its lowest bits repeat
    // with very short periods, so the shift drops eight of them and leaves values below 2^24;
    // without it, the parity test for "active" would follow a plain pattern.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    QJsonArray albums;
    for (int i = 0; i < 48; ++i) {
        QJsonArray ranges;
        // "from" stays within 0 to 499999 and "to" within 500000 to 999998, so no range is empty
        // or reversed.
        for (int r = 0; r < 3; ++r)
            ranges.append(QJsonObject{{"prefix", QString("%1%2").arg(QChar('A' + int(next() % 26))).arg(QChar('A' + int(next() % 26)))},
                                      {"from", int(next() % 500000)},
                                      {"to", int(500000 + next() % 499999)}});
        // The members mix number forms: a draw of 1234 gives the price 12.34, while "published" is
        // too large for a 32-bit int and goes in as a double.
        albums.append(QJsonObject{
            {"id", QString("album-%1").arg(i)},
            {"title", QString::fromUtf8("Album n\xC2\xB0 %1 \xE2\x80\x94 \"Edizione\" speciale").arg(i)},
            {"description", QString::fromUtf8("Raccogli tutte le figurine della stagione!\nNovit\xC3\xA0: %1 pagine.").arg(next() % 100)},
            {"price", double(next() % 10000) / 100},
            {"published", 1700000000000.0 + double(next())},
            {"active", (next() & 1) != 0},
            {"cover", QString("https://cdn.example.test/albums/%1/cover.png").arg(i)},
            {"ranges", ranges},
            {"tags", QJsonArray{"calcio", "serie-a", QString::number(next() % 1000)}},
        });
    }
    return QJsonObject{
        {"Success", true},
        {"Data", QJsonObject{{"version", "2.4.1"},
                             {"contentUrl", "https://cdn.example.test/www/content-241.zip"},
                             {"refresh", 3600000},
                             {"ratio", 0.75},
                             {"albums", albums}}},
    };
}

const QJsonObject &document()
{
    // Built on the first call and shared afterwards, so the timed loops pay only for the access.
    static const QJsonObject doc = configurationDocument();
    return doc;
}

const QString &documentText()
{
    // Comes from the encoder under test, so its output is also the input of both parsers.
    static const QString text = Int21h::jsonEncode(document());
    return text;
}

void BM_jsonEncode(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Int21h::jsonEncode(document()));
    // The rate counts the text's UTF-8 bytes, as the other three benchmarks do, so the figures
    // compare although jsonEncode returns a QString.
    state.SetBytesProcessed(state.iterations() * documentText().toUtf8().size());
}

void BM_jsonDecode(benchmark::State &state)
{
    const QString text = documentText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Int21h::jsonDecode(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

void BM_nlohmannDump4(benchmark::State &state)
{
    // Parsed once before the loop, so only the dump is timed.
    const nlohmann::json doc = nlohmann::json::parse(documentText().toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.dump(4));
    state.SetBytesProcessed(state.iterations() * documentText().toUtf8().size());
}

void BM_nlohmannParse(benchmark::State &state)
{
    // Converted to UTF-8 beforehand, which keeps the QString conversion out of the parser's time.
    const std::string text = documentText().toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}

} // namespace

BENCHMARK(BM_jsonEncode);
BENCHMARK(BM_jsonDecode);
BENCHMARK(BM_nlohmannDump4);
BENCHMARK(BM_nlohmannParse);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Must precede the run, which prints the context first; it also builds the document and its
    // text before any timing.
    benchmark::AddCustomContext("document_bytes", std::to_string(documentText().toUtf8().size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
