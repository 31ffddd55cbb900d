// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a prize file in the one form every Qt version's QSettings reads
// and writes alike: plain ASCII, every other character escaped as Qt 5 writes
// it (\xhhhh in values, %XX or %Uhhhh in keys and section names).
//
// Qt 5 reads a file's bytes as Latin-1 and writes escapes; Qt 6 reads and
// writes UTF-8; neither reads GBK, which Chinese editors save by default, nor
// the UTF-16 that Notepad offers as "Unicode".
// Passing both what is read and what is written through here gives
// byte-identical files and identical readings in either build.
class IniText
{
public:
    enum class Encoding {
        Ascii,   // nothing to convert
        Utf16Le, // behind its byte-order mark: what Windows' Notepad calls "Unicode"
        Utf16Be, // behind its byte-order mark: Notepad's "Unicode big endian"
        Utf8,    // non-ASCII bytes that form valid UTF-8
        Gbk,     // otherwise non-ASCII bytes that form valid GBK
        Latin1,  // anything else: each byte one character, as Qt 5 has always read it
    };

    // UTF-16 is told by its byte-order mark alone, as Notepad writes one
    // before every UTF-16 file. A UTF-8 byte-order mark in front is left out
    // of the look: editors put it before text in any encoding.
    static Encoding detect(const QByteArray &bytes);

    // The text of bytes in the detected encoding, without a byte-order mark.
    static QString decode(const QByteArray &bytes);

    // bytes (an INI file in any encoding detect() knows) as escaped ASCII
    // that reads back to the same keys and values. ASCII input comes back
    // unchanged, so files Qt 5 writes pass through byte for byte.
    static QByteArray escaped(const QByteArray &bytes);

    static bool isAscii(const QByteArray &bytes);
};
