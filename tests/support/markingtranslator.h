// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTranslator>

// While it lives, every text looked up for translation comes back as its
// context and source text joined by '|', "Form|保存" for instance, so that a
// test can read from the shown text in which context it was looked up.
class MarkingTranslator : public QTranslator
{
public:
    MarkingTranslator();
    ~MarkingTranslator() override;
    MarkingTranslator(const MarkingTranslator &) = delete;
    MarkingTranslator &operator=(const MarkingTranslator &) = delete;

    // What the shown text is for sourceText looked up in context.
    static QString marked(const char *context, const QString &sourceText);

    bool isEmpty() const override;
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
};
