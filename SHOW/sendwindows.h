#pragma once

#include "SHOW/channeleditor.h"

#include <QVector>

class CS_Slider;
class QButtonGroup;
class QLineEdit;
class QSignalMapper;
class Ui_SendWindows;

// The sends of one source channel: a fader per destination (OTG, F1, F2, A1..A6, MAIN) and a
// pre/post switch under each aux fader. A row is numbered by the flat channel of its
// destination.
class SendWindows : public ChannelEditor
{
    Q_OBJECT

public:
    explicit SendWindows(QWidget *parent = nullptr);
    ~SendWindows() override;

    void setChannel(quint16 word) { bindChannel(word); }
    using ChannelEditor::refresh;
    using ChannelEditor::setTitle;

    // Text and look of the pre/post button of aux row 20..25; other rows do nothing.
    void setPreButton(int row, bool pre);

public slots:
    void all_SliderValue_slot(int row);
    void allButtonSlot_SW(int id);

protected:
    void fill() override;

private:
    struct Row
    {
        int number; // flat channel of the destination
        CS_Slider *fader;
        QLineEdit *box;
        size_t offset;      // send level byte of the source record
        qint16 type;        // message of a fader move
        QWidget *rowWidget; // hides the whole row; none for the aux rows
        int fx;             // effect return of an F row (shown for kinds with that send), or -1
        bool main;          // shown only for kinds that send to the main output
    };
    const Row *findRow(int number) const;
    bool rowShown(const Row &r) const;
    void sendDataChange(qint16 type, quint16 source, quint16 destination);

    Ui_SendWindows *ui;
    QButtonGroup *preButtons_;
    QSignalMapper *mapper_;
    QVector<Row> rows_;
};
