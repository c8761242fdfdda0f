/*
 * Lets the user pick an outline and a pen mode, and passes both to the extract tool. Clicks on the
 * strip or the radios end in Apply, which writes the panel's state to the tool, while SetMode only
 * updates the panel. Deleting a node and starting the extraction are direct calls on the tool, and
 * without a tool they do nothing.
 */
#include "app/panels/extract_object_panel.h"

#include "app/panels/path_tool_panels.h"
#include "app/panels/tool_option_page.h"
#include "tools/extract/extract_object_tool.h"
#include "ui/picture_button.h"
#include "ui/tool_button_strip.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The panel's heading picture: an object with its inner outline (solid)
// and its outer outline (dashed) around it.
QPixmap OutlinesPicture() {
    // The three ellipses share the centre (100, 22), for example 78 + 44 / 2 = 100 and 8 + 28 / 2
    // = 22. Moving one means moving the others by the same amount.
    QPixmap picture(200, 44);
    picture.fill(QColor(236, 236, 236));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(230, 150, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(78, 8, 44, 28));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(20, 90, 200), 2));
    p.drawEllipse(QRectF(86, 13, 28, 18));
    p.setPen(QPen(QColor(30, 30, 30), 1.5, Qt::DashLine));
    p.drawEllipse(QRectF(68, 3, 64, 38));
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRectF(4, 0, 60, 44), Qt::AlignVCenter, QStringLiteral("Inner"));
    p.drawText(QRectF(140, 0, 56, 44), Qt::AlignVCenter, QStringLiteral("Outer"));
    return picture;
}

} // namespace

CExtractObjectPanel::CExtractObjectPanel(CSceneManager& scene, CExtractObjectTool* tool,
                                         QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_strip(new CToolButtonStrip(this)),
      m_outlines(new QButtonGroup(this)),
      m_extract(new QPushButton(QStringLiteral("Begin Extract Object"), this)), m_tool(tool) {
    setObjectName(QStringLiteral("ExtractObjectPanel"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(OutlinesPicture());
    layout->addWidget(picture);

    auto* group = new QGroupBox(QStringLiteral("Select Outline "), this);
    auto* groupLayout = new QVBoxLayout(group);
    // The control id is also the button's id in the group, which lets GetSelectedOutline compare
    // checkedId with kOuterId.
    for (const auto& [id, text] : {std::pair{kInnerId, "Inner"}, std::pair{kOuterId, "Outer"}}) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), group);
        radio->setObjectName(QString::number(id));
        m_outlines->addButton(radio, id);
        groupLayout->addWidget(radio);
    }
    m_outlines->button(kInnerId)->setChecked(true);
    layout->addWidget(group);

    m_strip->setObjectName(QStringLiteral("1342"));
    // The strip items work on m_penMode through its address, which is why OnCommand never assigns
    // the mode itself. Code here that changes m_penMode calls UpdateButtons afterwards to make the
    // strip show it.
    m_strip->SetItems(PenStripItems(&m_penMode, QStringLiteral("Create New Object Tool")), 34, 5);
    layout->addWidget(m_strip);
    m_extract->setObjectName(QString::number(kExtractId));
    layout->addWidget(m_extract);
    layout->addStretch(1);

    connect(m_strip, &CToolButtonStrip::command, this, [this](int id) { OnCommand(id); });
    connect(m_outlines, &QButtonGroup::idClicked, this, [this](int) { OnOutline(); });
    connect(m_extract, &QPushButton::clicked, this, [this] { OnExtract(); });
    // The pen mode is taken from the tool, but the outline is pushed to it, so that the tool
    // agrees with the Inner radio checked above.
    if (m_tool) {
        m_penMode = m_tool->GetPenMode();
        m_tool->SetSelectedOutline(ExtractOutline::Inner);
    }
    m_strip->UpdateButtons();
    EnableDelete();
}

void CExtractObjectPanel::SetMode(int mode) {
    m_penMode = mode;
    m_strip->UpdateButtons();
    EnableDelete();
}

int CExtractObjectPanel::GetSelectedOutline() const {
    // With no radio checked, checkedId is -1, which counts as inner.
    return m_outlines->checkedId() == kOuterId ? 1 : 0;
}

void CExtractObjectPanel::EnableDelete() {
    // Mode 0 has no node to delete, so the delete button is enabled only for modes above it.
    EnableCommand(m_strip, kPenDeletePoints, m_penMode > 0);
}

void CExtractObjectPanel::Apply() {
    if (m_tool) {
        // Both choices are written each time, whichever one changed, so the tool and the panel
        // cannot drift apart.
        m_tool->SetSelectedOutline(GetSelectedOutline() == 1 ? ExtractOutline::Outer
                                                             : ExtractOutline::Inner);
        m_tool->SetPenMode(m_penMode);
    }
    ::ApplyPanelToCurrentObject(Scene());
}

void CExtractObjectPanel::OnCommand(int id) {
    // Deleting is an action and not a mode, so it returns before Apply and leaves the tool's
    // outline and pen mode alone.
    if (id == kPenDeletePoints) {
        if (m_tool)
            m_tool->DeleteActiveNode();
        return;
    }
    Apply();
    EnableDelete();
}

void CExtractObjectPanel::OnOutline() {
    Apply();
}

void CExtractObjectPanel::OnExtract() {
    if (!m_tool)
        return;
    // Qt keeps override cursors on a stack, so this call needs exactly one restore. A return added
    // between the two would leave the wait cursor showing.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_tool->BeginExtract();
    QApplication::restoreOverrideCursor();
}
