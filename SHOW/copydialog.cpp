/*
 * Runs the target selection for copying one channel onto others. A derived window first hands over
 * its form and buttons with setUpTargets(), then setChannel() binds a source and fill() starts the
 * selection afresh. Clicks and link changes both go through setPicked(), which keeps the pick list
 * and the button colours in step, and OK publishes that list before sending the copy message. The
 * source never enters the list.
 */
#include "SHOW/copydialog.h"

#include "controls/striplook.h"
#include "controls/titledbox.h"
#include "share/messagetype.h"
#include "ui_copywindows.h"

#include <QButtonGroup>
#include <QMessageBox>

namespace {

const char *const kSelectedSheet =
    "QToolButton{    border-radius: 3px;    color:rgb(255,255,255);    background-color: rgb(41, "
    "83, 41);}QToolButton:hover{    background-color: rgb(49, 100, 49);}QToolButton:pressed{    "
    "background-color: rgb(49, 100, 49);}";
const char *const kUnselectedSheet =
    "QToolButton{    border-radius: 3px;    color: rgb(255,255,255);    background-color: rgb(60, "
    "60,60);}QToolButton:hover{    background-color: rgb(80, 80,80);    "
    "border-right:0px;}QToolButton:pressed{    background-color: rgb(80, 80,80);    "
    "border-right:0px;}";

} // namespace

CopyDialog::CopyDialog(Editor editor, QWidget *parent)
    : ChannelEditor(titleRule(editor), parent), group_(new QButtonGroup(this))
{
}

// Must run before a channel is bound or texts are set: until then form_ is null and the id range
// is empty, so setChannel() turns every word away. The form stays owned by the derived window.
void CopyDialog::setUpTargets(Ui_CopyWindows *f, const QVector<QToolButton *> &buttons, int first,
                              const char *text)
{
    form_ = f;
    firstId_ = first;
    buttonCount_ = buttons.size();
    buttonText_ = text;
    for (int i = 0; i < buttons.size(); ++i)
        group_->addButton(buttons[i], first + i);
    connect(group_, &QButtonGroup::idClicked, this, &CopyDialog::allButtonPointSlot);
}

void CopyDialog::setChannel(quint16 word)
{
    if (!inRange(joinChannel(word & 0xFF, word >> 8)))
        return;
    // The old source's button has to be enabled here, while source_ still names it: fill()
    // overwrites source_ and only disables the new one.
    if (source_ >= 0)
        group_->button(source_)->setEnabled(true);
    bindChannel(word);
}

void CopyDialog::setTitle()
{
    ChannelEditor::setTitle();
    setTexts();
}

void CopyDialog::setTexts()
{
    form_->pushButton_OK->setText(tr("确定"));
    form_->pushButton_cancel->setText(tr("清除"));
    // The shown number counts from 1 whatever the first id is: with firstId_ 20, the button with
    // id 22 gets number 3.
    if (buttonText_)
        for (int i = 0; i < buttonCount_; ++i)
            group_->button(firstId_ + i)->setText(tr(buttonText_).arg(i + 1));
}

void CopyDialog::fill()
{
    source_ = flatChannel();
    setTexts();
    picks_.clear();
    // Each open fills the dialog again: a sheet is set only where it changes, as one set anew
    // restyles its button though it reads the same.
    for (QAbstractButton *b : group_->buttons())
        StripLook::setSheet(b, QString::fromLatin1(kUnselectedSheet));
    QAbstractButton *s = group_->button(source_);
    s->setEnabled(false);
    StripLook::setSheet(s, StripLook::styleSheet(StripLook::Look::Off));
}

void CopyDialog::setPicked(int id, bool on)
{
    // Leaving when the state already matches keeps each id in the list at most once, so
    // removeOne() is enough to drop it.
    if (on == picks_.contains(id))
        return;
    if (on)
        picks_.append(id);
    else
        picks_.removeOne(id);
    group_->button(id)->setStyleSheet(QString::fromLatin1(on ? kSelectedSheet : kUnselectedSheet));
}

void CopyDialog::allButtonPointSlot(int id)
{
    if (!inRange(id) || id == source_)
        return;
    const bool on = !picks_.contains(id);
    setPicked(id, on);
    // A stereo pair is copied as a pair: its partner follows, unless it is the source.
    const int p = partnerOf(id);
    // The partner takes the clicked button's new state instead of toggling its own, so a pair that
    // was half picked ends up equal.
    if (p >= 0 && p != source_ && inRange(p))
        setPicked(p, on);
}

void CopyDialog::syncLinkedSelection(quint16 word)
{
    const int c = joinChannel(word & 0xFF, word >> 8);
    const int p = partnerOf(c);
    if (p < 0 || !inRange(c) || !inRange(p))
        return;
    const bool hasC = picks_.contains(c);
    if (hasC == picks_.contains(p))
        return;
    // Exactly one of the two is picked at this point, and other is the one that isn't.
    const int other = hasC ? p : c;
    if (other != source_)
        setPicked(other, true);
}

void CopyDialog::on_pushButton_OK_clicked()
{
    if (!hasChannel())
        return;
    if (picks_.isEmpty()) {
        TitledBox::information(this, tr("通道复制"), tr("请选择通道"), QMessageBox::Ok);
        return;
    }
    AllData::CopyTargets = picks_;
    sendDataChange(MT_COPY, -1);
}

void CopyDialog::on_pushButton_cancel_clicked()
{
    // The colours are reset while the list still tells which buttons were picked; cleared first,
    // it would leave them looking selected.
    for (int id : qAsConst(picks_))
        group_->button(id)->setStyleSheet(QString::fromLatin1(kUnselectedSheet));
    picks_.clear();
}
