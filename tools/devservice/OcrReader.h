#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

// Reads one line of album-code characters (A-Z, 0-9) from a picture with
// Tesseract. The engine is started on first use and kept.
class OcrReader {
public:
    OcrReader();
    ~OcrReader();
    OcrReader(const OcrReader &) = delete;
    OcrReader &operator=(const OcrReader &) = delete;

    // The text read, white space removed ("" when nothing was read with
    // enough confidence); null (with the reason in `error`) when the engine
    // cannot start. `confidence` gets the engine's mean confidence, 0..100.
    QString read(const QImage &image, int *confidence, QString *error);

    // Below this mean confidence a read counts as nothing read: on a blank
    // picture the engine still guesses a few letters.
    static constexpr int MIN_CONFIDENCE = 60;

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};
