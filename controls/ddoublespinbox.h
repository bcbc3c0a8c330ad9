#pragma once

#include <QDoubleSpinBox>

// Q box of the EQ bands: the wheel never changes it, and every arrow step ends an edit, so the
// owner hears each change through editingFinished().
class DDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit DDoubleSpinBox(QWidget *parent = nullptr);

    bool isEnterPressed() const { return enterPressed; }

    void stepBy(int steps) override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool enterPressed = false;
};
