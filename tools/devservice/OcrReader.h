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

    // The text read, white space removed; null (with the reason in `error`)
    // when the engine cannot start.
    QString read(const QImage &image, QString *error);

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_started = false;
};
