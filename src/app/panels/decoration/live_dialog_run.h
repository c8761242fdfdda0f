// The modal run of the dialogs that show their changes live (the cast point,
// the eye and lights): the owner applies every change as it comes, and the
// values it had before the run come back unless the user ends with OK.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

struct CAppContext;
class QBoxLayout;
class QWidget;

// The dialogs' "Ok" (the default button) and "Cancel" at the end of layout.
void AddOkCancelButtons(QDialog& dialog, QBoxLayout& layout);

// Runs dialog through the context's modal runner with keepStill disabled
// for the run. restore runs when the run ends other than with OK, also when
// it ends by an exception (which goes on after it); true on OK.
bool RunLiveDialog(const CAppContext& context, QDialog& dialog,
                   const std::vector<QWidget*>& keepStill, const std::function<void()>& restore);
