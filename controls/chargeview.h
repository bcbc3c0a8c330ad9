#pragma once

#include "controls/handhold.h"

#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

// Rounded, translucent on/off switch for the unit's charging output: a label above an image
// button. The whole widget takes the clicks; a click is a release close to a press that still
// holds.
class ChargeView : public QWidget
{
    Q_OBJECT

public:
    explicit ChargeView(QWidget *parent = nullptr);
    ~ChargeView() override;

    // Changes the state without emitting sigCheckedChange.
    void setChecked(bool checked);
    bool isChecked() const;

signals:
    void sigCheckedChange(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Ui
    {
        QVBoxLayout *verticalLayout = nullptr;
        QLabel *label = nullptr;
        QToolButton *toolButton = nullptr;
    };
    Ui *ui;
    QPoint pressPos;
    HandHold hold_;
};
