#pragma once

#include "prizes/prizefile.h"
#include "prizes/prizetable.h"

#include <QImage>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <array>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The settings window. It also owns the prize table that the wheel draws.
class Form : public QWidget
{
    Q_OBJECT

public:
    // The prize file defaults to ./peizhi.ini, so the working folder decides
    // where the prizes live.
    explicit Form(QWidget *parent = nullptr, const PrizeFile &file = PrizeFile());

    const PrizeTable &prizeTable() const { return m_table; }

    void loadPrizes();
    // The font size goes to the file as typed; see PrizeFile::save().
    bool savePrizes(const PrizeTable &prizes, const QString &fontSizeText, QString *error = nullptr);
    void fillEditors();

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

private:
    // One line of the prize list: prize k's name and picture with its chooser.
    struct PrizeRow
    {
        QHBoxLayout *layout = nullptr;
        QLabel *nameLabel = nullptr;
        QLineEdit *nameEdit = nullptr;
        QLabel *pathLabel = nullptr;
        QLineEdit *pictureEdit = nullptr;
        QToolButton *chooser = nullptr;
    };

    void setupUi();
    void createRow(int k);
    void createBottomWidgets();
    void retranslateUi();
    void setupFontSizeEditor();

    QString choosePicture();
    void choosePictureForRow(int k);
    PrizeTable editorPrizes() const;
    void confirmSaved();
    void reportSaveFailure(const QString &reason);
    QString prizeFileLocation() const;
    const QImage &scaledBackground();

    PrizeTable m_table;
    PrizeFile m_file;
    // Where the prize file was when the window was built; used to name it in
    // a failure message once the working folder can no longer be resolved.
    QString m_initialFileLocation;

    QPushButton *pushButton_save = nullptr;
    QWidget *layoutWidget = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    std::array<PrizeRow, PrizeTable::prizeCount> m_rows;
    QLabel *label = nullptr;
    QLabel *label_33 = nullptr;
    QLineEdit *lineEdit_fontSize = nullptr;

    QImage m_background;
    QImage m_scaledBackground;
    QSize m_scaledSize;
};
