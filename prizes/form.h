#pragma once

#include "prizes/prizefile.h"
#include "prizes/prizetable.h"

#include <QWidget>

// The settings window. It also owns the prize table that the wheel draws.
class Form : public QWidget
{
    Q_OBJECT

public:
    explicit Form(QWidget *parent = nullptr);

    const PrizeTable &prizeTable() const { return m_table; }

    void loadPrizes();
    bool savePrizes(const QStringList &texts, QString *error = nullptr);
    void fillEditors();

private:
    PrizeFile m_file;
    PrizeTable m_table;
};
