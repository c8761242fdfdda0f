// The page of Grid Form inside the effect panel: the number of grid points
// per axis (4 to 10), the three point tools and "Remove All Changes".
#pragma once

#include "app/panels/effect_param_dialog.h"

class CGridFormEffect;
class CValueEditCtrl;
class QAbstractButton;
class QButtonGroup;

class CGridFormPanel : public CEffectParamDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 1054;
    static constexpr int kColumnsId = 904;
    static constexpr int kRowsId = 906;
    // The tool strip's commands.
    static constexpr int kMoveCommand = 317;
    static constexpr int kScaleCommand = 313;
    static constexpr int kRotateCommand = 314;
    static constexpr int kResetCommand = 1145;
    // A new grid size changes the effect's structure.
    static constexpr int kNotifyGridChanged = kNotifyStructureChanged;

    explicit CGridFormPanel(QWidget* parent);

    // Counts from the bound effect, controls loaded.
    void Refresh() override;
    // A button of the tool strip: a tool command saves the controls, so
    // that the effect's tool changes at once; the reset command rebuilds
    // the regular grid.
    void OnCommand(int command);

    CValueEditCtrl* ColumnsEdit() const { return m_columnsEdit; }
    CValueEditCtrl* RowsEdit() const { return m_rowsEdit; }
    QAbstractButton* CommandButton(int command) const;

    int columns = 4;
    int rows = 4;
    int toolValue = 0; // 0 move, 1 scale, 2 rotate

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CGridFormEffect* Effect() const;
    void OnCountChanged(int id, int code);

    CValueEditCtrl* m_columnsEdit = nullptr;
    CValueEditCtrl* m_rowsEdit = nullptr;
    QButtonGroup* m_tools = nullptr;
    QAbstractButton* m_reset = nullptr;
};

// Registers the page for Grid Form (form effect 1).
void RegisterGridFormPage();
