/*
 * Draws a switch whose state lives in the checked flag of its tool button, which also selects the
 * picture. The button lets mouse events through, so press and release reach the widget itself. The
 * press stores its position and takes the hold; the release checks both, flips the flag and emits
 * sigCheckedChange.
 */
#include "controls/chargeview.h"
#include "controls/controlslog.h"

#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The rules match the object name ChargeView, so a widget given another name loses this look.
const char *const viewStyle = "#ChargeView{background-color: rgba(255, 255, 255, 130);\n"
                              "border:none;\n"
                              "border-radius:10px;}\n"
                              "#ChargeView:pressed{border-top:3px;\n"
                              "background-color: rgba(255, 0, 0, 200);}\n"
                              "#ChargeView:hover{background-color: rgb(255, 255, 255);}";
const char *const labelStyle = "background-color: rgba(255, 255, 255, 0);\n"
                               "color: rgb(255, 129, 120);";
const char *const buttonStyle = "QToolButton{padding: 0px;border:none;\n"
                                "background-color: transparent;}\n"
                                "QToolButton:checked{image: url(:/img/image/charge_on.png);}\n"
                                "QToolButton:!checked{image: url(:/img/image/charge_off.png);}";

// A release counts as a click within 4 px left of or above the press and 5 px right of or
// below it.
bool isClick(const QPoint &press, const QPoint &release)
{
    // The square lies around the release and is tested against the press, edges included: a
    // release at (50, 40) accepts a press with x from 46 to 55 and y from 36 to 45.
    const QRect tolerance(QPoint(release.x() - 4, release.y() - 4),
                          QPoint(release.x() + 5, release.y() + 5));
    return tolerance.contains(press);
}
} // namespace

ChargeView::ChargeView(QWidget *parent) : QWidget(parent), ui(new Ui)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ChargeView"));
    resize(86, 80);
    setMinimumSize(80, 80);
    setMaximumSize(86, 80);
    setWindowTitle(QStringLiteral("Form"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(QString::fromLatin1(viewStyle));

    ui->verticalLayout = new QVBoxLayout(this);
    ui->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui->verticalLayout->setSpacing(0);
    // With 3 px margins, no spacing and a label fixed at 30 px, the height of 80 leaves 44 px for
    // the image.
    ui->verticalLayout->setContentsMargins(3, 3, 3, 3);

    ui->label = new QLabel(QStringLiteral("充电开关"), this);
    ui->label->setObjectName(QStringLiteral("label"));
    ui->label->setMinimumHeight(30);
    ui->label->setMaximumHeight(30);
    QFont font = ui->label->font();
    font.setPointSize(10);
    font.setBold(true);
    ui->label->setFont(font);
    ui->label->setStyleSheet(QString::fromLatin1(labelStyle));
    ui->label->setAlignment(Qt::AlignCenter);
    ui->verticalLayout->addWidget(ui->label);

    ui->toolButton = new QToolButton(this);
    ui->toolButton->setObjectName(QStringLiteral("toolButton"));
    ui->toolButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A button that is not checkable ignores setChecked, and the switch would never change.
    ui->toolButton->setCheckable(true);
    // Presses and releases over the image belong to the switch as a whole.
    ui->toolButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->toolButton->setStyleSheet(QString::fromLatin1(buttonStyle));
    ui->verticalLayout->addWidget(ui->toolButton);
}

ChargeView::~ChargeView()
{
    // Frees just the struct of pointers; the layout, label and button are children of this widget
    // and go with it.
    delete ui;
}

void ChargeView::setChecked(bool checked)
{
    ui->toolButton->setChecked(checked);
}

bool ChargeView::isChecked() const
{
    return ui->toolButton->isChecked();
}

void ChargeView::paintEvent(QPaintEvent *)
{
    // Lets the style sheet paint the rounded background of a plain QWidget subclass.
    QStyleOption opt;
    opt.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &painter, this);
}

void ChargeView::mousePressEvent(QMouseEvent *event)
{
    // The event is not handed to QWidget, which would ignore it and so pass it to the parent.
    pressPos = event->localPos().toPoint();
    hold_.take(this);
}

void ChargeView::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before the hold is released, since the test below needs its state during the press; a
    // hold lost since then makes the release do nothing.
    const bool held = hold_.isHeld();
    hold_.release();
    if (!held || !isClick(pressPos, event->localPos().toPoint()))
        return;
    qCDebug(lcControls) << "ui->toolButton->isChecked()" << ui->toolButton->isChecked();
    ui->toolButton->setChecked(!ui->toolButton->isChecked());
    qCDebug(lcControls) << "ui->toolButton->isChecked()" << ui->toolButton->isChecked();
    emit sigCheckedChange(ui->toolButton->isChecked());
}
