/*
 * Prepares the engine once for single lines of capitals and digits, then passes each picture
 * through it as 8-bit gray and drops results of low confidence.
 */
#include "OcrReader.h"

#include <tesseract/baseapi.h>

#include <QRegularExpression>

OcrReader::OcrReader() = default;

OcrReader::~OcrReader()
{
    if (m_api)
        m_api->End();
}

QString OcrReader::read(const QImage &image, int *confidence, QString *error)
{
    if (!m_api) {
        m_api = std::make_unique<tesseract::TessBaseAPI>();
        if (m_api->Init(nullptr, "eng") != 0) {
            // Without the reset the next call would skip the start and use an engine that never
            // initialised; this way it tries again.
            m_api.reset();
            *error = QStringLiteral("the text recognition engine does not start (is tesseract-ocr-eng installed?)");
            return {};
        }
        // The engine's page statistics would go to standard error.
        m_api->SetVariable("debug_file", "/dev/null");
        m_api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        m_api->SetVariable("tessedit_char_whitelist", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    }
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // One byte per pixel; the row length is passed separately because QImage pads rows to 4 bytes,
    // so a width of 10 takes 12.
    m_api->SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    m_api->SetSourceResolution(300);
    // The engine hands over a new[] array that the caller must free.
    std::unique_ptr<char[]> text(m_api->GetUTF8Text());
    *confidence = m_api->MeanTextConf();
    m_api->Clear();
    QString read = text ? QString::fromUtf8(text.get()) : QString();
    read.remove(QRegularExpression(QStringLiteral("\\s")));
    return read.isEmpty() || *confidence < MIN_CONFIDENCE ? QStringLiteral("") : read;
}
