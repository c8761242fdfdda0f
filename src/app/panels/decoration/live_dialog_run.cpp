/*
 * Runs a modal dialog whose changes the owner has already applied, and calls the owner's restore
 * function unless the dialog was accepted. The restore sits in a destructor, so a rejected run and
 * an exception take the same path. The button helper wires Ok and Cancel to accept and reject,
 * which gives the result that the run tests.
 */
#include "app/panels/decoration/live_dialog_run.h"

#include "app/core/app_context.h"
#include "app/core/disabled_windows.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {

// Gives the owner its values back unless the run was accepted, however the
// run ends.
class CRestoreUnlessAccepted {
public:
    explicit CRestoreUnlessAccepted(const std::function<void()>& restore) : m_restore(restore) {}
    ~CRestoreUnlessAccepted() {
        if (!m_accepted && m_restore)
            m_restore();
    }
    CRestoreUnlessAccepted(const CRestoreUnlessAccepted&) = delete;
    CRestoreUnlessAccepted& operator=(const CRestoreUnlessAccepted&) = delete;
    void Accept() { m_accepted = true; }

private:
    // Held by reference, so the function must outlive this object; a temporary bound here would
    // dangle by the time the destructor calls it.
    const std::function<void()>& m_restore;
    bool m_accepted = false;
};

} // namespace

bool RunLiveDialog(const CAppContext& context, QDialog& dialog,
                   const std::vector<QWidget*>& keepStill, const std::function<void()>& restore) {
    CRestoreUnlessAccepted restorer(restore);
    // Declared after restorer and so destroyed before it: restore runs once this object is gone.
    const CDisabledWindows still(keepStill);
    if (context.RunModal(dialog) != QDialog::Accepted)
        return false;
    restorer.Accept();
    return true;
}

void AddOkCancelButtons(QDialog& dialog, QBoxLayout& layout) {
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
    // Keeps the dialog at its layout's size hint, so the user cannot resize it.
    layout.setSizeConstraint(QLayout::SetFixedSize);
}
