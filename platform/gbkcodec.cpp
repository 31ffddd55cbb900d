// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gbkcodec.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#elif QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#else
#include <QTextCodec>
#endif

namespace {

#if defined(Q_OS_WIN)
constexpr UINT gbkCodePage = 936;
#endif

} // namespace

std::optional<QString> GbkCodec::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    QString text;
#if defined(Q_OS_WIN)
    // Invalid sequences fail the call instead of turning into replacement
    // characters.
    const int length = ::MultiByteToWideChar(gbkCodePage, MB_ERR_INVALID_CHARS, bytes.constData(), int(bytes.size()),
                                             nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    text.resize(length);
    if (::MultiByteToWideChar(gbkCodePage, MB_ERR_INVALID_CHARS, bytes.constData(), int(bytes.size()),
                              reinterpret_cast<wchar_t *>(text.data()), length)
        != length)
        return std::nullopt;
#elif QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return std::nullopt;
    text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
#else
    QTextCodec *codec = QTextCodec::codecForName("GBK");
    if (!codec)
        return std::nullopt;
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return std::nullopt;
#endif
    // Qt 5's ICU codec substitutes without counting the invalid characters;
    // no GBK character stands for the replacement character itself.
    if (text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return text;
}
