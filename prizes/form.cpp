#include "prizes/form.h"

Form::Form(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Form"));
}

void Form::loadPrizes()
{
    m_table = m_file.load();
}

bool Form::savePrizes(const QStringList &texts, QString *error)
{
    return m_file.save(texts, error);
}

void Form::fillEditors()
{
}
