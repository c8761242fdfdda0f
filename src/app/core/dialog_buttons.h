// The "Ok" and "Cancel" row of the program's modal dialogs: Ok is the
// default button (Enter), Cancel and Esc reject.
#pragma once

class QDialog;
class QDialogButtonBox;

// A child of dialog, wired to its accept and reject; the caller places it.
QDialogButtonBox* MakeOkCancelButtons(QDialog& dialog);
