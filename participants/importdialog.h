// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/celltable.h"
#include "participants/listimport.h"
#include "work/offthread.h"

#include <QDialog>
#include <QThreadPool>

#include <memory>

namespace Ui {
class ImportDialog;
}

// 导入名单: a file (or pasted cells) shown as its first rows, the sheet of
// a workbook, whether the first row is a header, the column of the names and
// an optional second one; what would be taken and skipped, as it would be.
// 确定 is on only while the choice gives a list. The file is read on a
// thread of the dialog's own, again for another sheet.
class ImportDialog : public QDialog
{
    Q_OBJECT

public:
    // Rows the preview shows.
    static constexpr int previewRows = 8;

    explicit ImportDialog(QWidget *parent = nullptr);
    ~ImportDialog() override;

    // Reads the file at path (its first sheet, for a workbook).
    void openFile(const QString &path);
    // Cells copied from a spreadsheet, or names typed a line each.
    void openPasted(const QString &text);

    // Whether a table is in, or a reason it is not (readFinished says when).
    bool isRead() const { return m_table != nullptr; }
    QString readError() const { return m_readError; }
    // What 确定 takes: the list, the counts of what was skipped.
    ListImport::Outcome outcome() const { return m_outcome; }

signals:
    // A read of the file ended, with a table or a reason.
    void readFinished();

private slots:
    void on_comboBox_sheet_activated(int index);
    void on_plainTextEdit_paste_textChanged();

private:
    struct Read
    {
        std::shared_ptr<const CellTable> table;
        QString error;
    };

    void read(int sheet);
    void take(const Read &read);
    // The choices for the table in, the preview and the outcome again.
    void fillColumns();
    void showOutcome();

    std::unique_ptr<Ui::ImportDialog> ui;
    QString m_path;
    std::shared_ptr<const CellTable> m_table;
    QString m_readError;
    ListImport::Outcome m_outcome;
    QThreadPool m_pool;
    OffThread::Home m_home;
    OffThread::Flag m_reading;
};
