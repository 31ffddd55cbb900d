// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prizes/prizefile.h"
#include "prizes/prizetable.h"
#include "resources/builtinimages.h"

#include <QWidget>

#include <array>
#include <memory>

class QLineEdit;

namespace Ui {
class Form;
}

// The settings window. It also owns the prize table that the wheel draws.
class Form : public QWidget
{
    Q_OBJECT

public:
    // The prize file defaults to ./peizhi.ini, so the working folder decides
    // where the prizes live.
    explicit Form(QWidget *parent = nullptr, const PrizeFile &file = PrizeFile());
    ~Form() override;

    const PrizeTable &prizeTable() const { return m_table; }
    // The prize file the table comes from, and the draw's rules with it.
    const PrizeFile &prizeFile() const { return m_file; }

    void loadPrizes();
    // The font size goes to the file as typed; see PrizeFile::save().
    bool savePrizes(const PrizeTable &prizes, const QString &fontSizeText, QString *error = nullptr);
    void fillEditors();

signals:
    // The operator saved the prizes, and the table holds them.
    void prizesSaved();
    // The operator asks for the rules of the draw.
    void rulesRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_toolButton01_clicked();
    void on_toolButton11_clicked();
    void on_toolButton21_clicked();
    void on_toolButton31_clicked();
    void on_toolButton41_clicked();
    void on_toolButton51_clicked();
    void on_toolButton61_clicked();
    void on_toolButton71_clicked();
    void on_pushButton_save_clicked();
    void on_pushButton_rules_clicked();

private:
    // The two editors of one line of the prize list: prize k's name and picture.
    struct PrizeRow
    {
        QLineEdit *nameEdit = nullptr;
        QLineEdit *pictureEdit = nullptr;
    };

    QString choosePicture();
    void choosePictureForRow(int k);
    PrizeTable editorPrizes() const;
    void confirmSaved();
    void reportSaveFailure(const QString &reason);
    QString prizeFileLocation() const;

    std::unique_ptr<Ui::Form> ui;
    PrizeTable m_table;
    PrizeFile m_file;
    // Where the prize file was when the window was built; used to name it in
    // a failure message once the working folder can no longer be resolved.
    QString m_initialFileLocation;

    std::array<PrizeRow, PrizeTable::prizeCount> m_rows;
    // Keeps the background scaled to the fixed window size between paints.
    QImage m_background; // scaled to the window
};
