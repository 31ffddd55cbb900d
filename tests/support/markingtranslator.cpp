// SPDX-License-Identifier: GPL-3.0-or-later
#include "markingtranslator.h"

#include <QCoreApplication>

// Installs itself for as long as it lives, so a translator made later is asked before it. Lookups
// reach translate(), which shares marked() with the tests, so both build the same text.
MarkingTranslator::MarkingTranslator()
{
    QCoreApplication::installTranslator(this);
}

MarkingTranslator::~MarkingTranslator()
{
    QCoreApplication::removeTranslator(this);
}

QString MarkingTranslator::marked(const char *context, const QString &sourceText)
{
    return QString::fromUtf8(context) + QLatin1Char('|') + sourceText;
}

// Qt sends no LanguageChange event when an empty translator is installed.
bool MarkingTranslator::isEmpty() const
{
    // Loaded from no file, but it translates every text.
    return false;
}

QString MarkingTranslator::translate(const char *context, const char *sourceText, const char *, int) const
{
    // A null string means "no translation here", and Qt looks further.
    if (!context || !sourceText)
        return QString();
    return marked(context, QString::fromUtf8(sourceText));
}
