#include "SHOW/effusermode.h"

#include "controls/inplaceform.h"
#include "controls/titledbox.h"
#include "share/fxsections.h"
#include "share/messagetype.h"
#include "ui_effmodepresets.h"
#include "ui_effmodeuser.h"
#include "ui_effusermode.h"

#include <QButtonGroup>
#include <QLoggingCategory>
#include <QMessageBox>

Q_LOGGING_CATEGORY(lcEffectModes, "tq.view.effectmodes", QtInfoMsg)

namespace {

const char kHighlightSheet[] =
    "QPushButton{   border: 1px solid rgb(100,100,100);   border-radius: 3px;   color: "
    "rgb(255,127,39);   background-color: rgba(83, 26, 26, 0);}QPushButton:hover{   color: "
    "rgb(255,255,255);}QPushButton:pressed{   border: 1px solid rgb(180,180,180);}";

constexpr int kModeButtons = 42;

// The missing-link box is titled with the bare model name, as the main window's are.
const QString kUnlinkedTitle = QStringLiteral("TQ40-2");

// Mode number of button index 0..41: the factory modes 1..20, the user modes 21..40, then the
// two party modes 41 and 42; index and number agree (number = index + 1).
constexpr int modeOfIndex(int index)
{
    return index + 1;
}

} // namespace

// The page is titled as its editor; nothing shows a page's title.
// The page's form and its two tabs'.
struct EffUserModeForms : Ui::EffUserMode, Ui::EffModePresets, Ui::EffModeUser
{
};

EffUserMode::EffUserMode(QWidget *parent)
    : ChannelEditor(titleRule(Editor::EffParam), parent), ui(new EffUserModeForms)
{
    ui->Ui::EffUserMode::setupUi(this);
    addTabInPlace<Ui::EffModePresets>(ui->tabWidget, "tab", tr("预置模式"), *ui);
    addTabInPlace<Ui::EffModeUser>(ui->tabWidget, "tab_2", tr(" 用户模式"), *ui);
    // Connected once the tabs are in: the first one added is the current one, and that is no
    // change of the user's.
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &EffUserMode::onTabChanged);
    connect(ui->Btn_SaveMode, &QPushButton::clicked, this, &EffUserMode::onSaveModeClicked);
    connect(ui->Btn_LoadMode, &QPushButton::clicked, this, &EffUserMode::onLoadModeClicked);
    for (int i = 0; i < kModeButtons; ++i) {
        connect(modeButton(i), &QPushButton::clicked, this, [this, i] {
            selectedMode = modeOfIndex(i);
            highlightMode(selectedMode);
        });
    }
}

EffUserMode::~EffUserMode()
{
    delete ui;
}

QPushButton *EffUserMode::modeButton(int index) const
{
    QPushButton *const buttons[kModeButtons] = {
        ui->Pre_Room_1,
        ui->Pre_Room2,
        ui->Pre_Small_Room_1,
        ui->Pre_Small_Room_2,
        ui->Pre_Big_Room,
        ui->Pre_Hall_1,
        ui->Pre_Hall_2,
        ui->Pre_Hall3,
        ui->Pre_Rev_Delay_1,
        ui->Pre_Rev_Delay_2,
        ui->Pre_Rev_Delay_3,
        ui->Pre_Rev_Delay_4,
        ui->Pre_Rev_Delay_5,
        ui->Pre_Rev_Delay_6,
        ui->Pre_S_Delay_Rev_1,
        ui->Pre_S_Delay_Rev_2,
        ui->Pre_S_Delay_Rev_3,
        ui->Pre_Professional,
        ui->Pre_Strength,
        ui->Pre_Meeting,
        ui->Mode1,
        ui->Mode2,
        ui->Mode3,
        ui->Mode4,
        ui->Mode5,
        ui->Mode6,
        ui->Mode7,
        ui->Mode8,
        ui->Mode9,
        ui->Mode10,
        ui->Mode11,
        ui->Mode12,
        ui->Mode13,
        ui->Mode14,
        ui->Mode15,
        ui->Mode16,
        ui->Mode17,
        ui->Mode18,
        ui->Mode19,
        ui->Mode20,
        ui->Btn_House1,
        ui->Btn_House2,
    };
    return index >= 0 && index < kModeButtons ? buttons[index] : nullptr;
}

void EffUserMode::setChannel(quint16 word)
{
    bindChannel(word);
}

void EffUserMode::fill()
{
    const int preset = record().FxParam.Preset;
    const int shown = isUserMode(preset) ? 1 : 0;
    ui->tabWidget->setCurrentIndex(shown);
    updateSaveButton(shown);
    currentTab = shown;
    setModeNames();
    updataView();
}

void EffUserMode::setModeNames()
{
    // The page's own texts: as the mode names elsewhere, but mode 12 without blanks around
    // the plus.
    for (int i = 0; i < kModeButtons; ++i) {
        const int mode = modeOfIndex(i);
        QString text = fxModeText(mode);
        if (mode == 12)
            text = tr("混响+延时 4");
        modeButton(i)->setText(text);
    }
}

void EffUserMode::updataView()
{
    // Selection and highlight follow the bound return together, so a recall or store never
    // acts on a mode picked for the other return.
    const int preset = record().FxParam.Preset;
    qCDebug(lcEffectModes) << "preset" << preset;
    if (preset >= 1 && preset <= kModeButtons) {
        selectedMode = preset;
        highlightMode(preset);
    } else {
        selectedMode = -1;
        clearHighlight();
    }
}

void EffUserMode::highlightMode(int mode)
{
    if (mode < 1 || mode > kModeButtons)
        return;
    clearHighlight();
    highlightedMode = mode;
    modeButton(mode - 1)->setStyleSheet(QString::fromLatin1(kHighlightSheet));
}

void EffUserMode::clearHighlight()
{
    if (highlightedMode != -1)
        modeButton(highlightedMode - 1)->setStyleSheet(QString());
    highlightedMode = -1;
}

void EffUserMode::Mode(int index)
{
    if (index < 0 || index >= kModeButtons)
        return;
    selectedMode = modeOfIndex(index);
    highlightMode(selectedMode);
}

void EffUserMode::updateSaveButton(int tabIndex)
{
    if (tabIndex == 0)
        ui->Btn_SaveMode->hide();
    else if (tabIndex == 1)
        ui->Btn_SaveMode->show();
}

void EffUserMode::onTabChanged(int index)
{
    updateSaveButton(index);
    currentTab = index;
}

void EffUserMode::inform(const QString &text, const QString &title)
{
    TitledBox::information(nullptr, title, text, QMessageBox::Ok);
}

void EffUserMode::onLoadModeClicked()
{
    const bool fits = (currentTab == 0 && isFactoryMode(selectedMode)) ||
                      (currentTab == 1 && isUserMode(selectedMode));
    if (!fits || !hasChannel()) {
        inform(tr("请先选中需要调用的模式!"));
        return;
    }
    if (AllData::CurrentAddress.isEmpty()) {
        inform(tr("网络未连接!"), kUnlinkedTitle);
        return;
    }
    // The recall command reads its mode byte from the record.
    record().FxParam.Preset = quint8(selectedMode);
    qCDebug(lcEffectModes) << "recall" << selectedMode << "into flat" << flatChannel();
    sendMsg(MT_FX_RECALL, channelType(), channelIndex(), 1);
    emit sigFxText(selectedMode, flatChannel());
    TitledBox::about(nullptr, AllData::ModelName, tr("调用完成!"));
}

void EffUserMode::onSaveModeClicked()
{
    if (!isUserMode(selectedMode) || !hasChannel()) {
        inform(tr("请先选中需要保存的模式!"));
        return;
    }
    if (AllData::CurrentAddress.isEmpty()) {
        inform(tr("网络未连接!"), kUnlinkedTitle);
        return;
    }
    // The store command reads its slot from here.
    AllData::FxSaveSlot = selectedMode;
    sendMsg(MT_FX_SAVE, channelType(), channelIndex(), 0);
    TitledBox::about(nullptr, AllData::ModelName, tr("保存完成!"));
}

void EffUserMode::sendMsg(qint16 type, quint8 chType, quint8 index, qint32 value)
{
    sendDataChange(type, chType, index, value);
}

void EffUserMode::initUserButtons()
{
    QButtonGroup group;
    group.setExclusive(true);
    for (int i = 20; i < 40; ++i) {
        modeButton(i)->setCheckable(true);
        group.addButton(modeButton(i));
    }
}

void EffUserMode::hideLoadRow(bool hide)
{
    ui->widget_Load->setVisible(!hide);
}
