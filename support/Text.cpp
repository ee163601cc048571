#include "support/Text.h"

#include <QStringDecoder>

namespace nelvo {

QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QByteArray encodeText(const QString& text)
{
    return text.toUtf8();
}

QString bytesToByteText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray byteTextToBytes(const QString& text)
{
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        out[i] = c <= 0xFF ? char(c) : '?';
    }
    return out;
}

bool isByteText(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

void raise(int number, const QString& source, const QString& description)
{
    throw vbs::Error(number, description.toStdString(), source.toStdString());
}

QString errorText(int number, const QString& detail)
{
    return QString::fromStdString(vbs::errorText(number, detail.toStdString()));
}

} // namespace nelvo
