// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// GBK, the encoding Chinese Windows editors save text in by default. Where
// Qt decodes it (through ICU, on Linux) Qt does; Qt for Windows comes without
// ICU, and there Windows' own code page 936 does.
class GbkCodec
{
public:
    // The text of bytes, or nothing when they are not GBK.
    static std::optional<QString> decode(const QByteArray &bytes);
};
