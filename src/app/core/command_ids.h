// The ids of the main window's commands, menu by menu, as the command table
// (app/core/command_table.h) and the menus, tool bars and tests name them.
// The recent files take the ids from kCmdFileMru1 on, one each; the effect
// menus number their entries from kFormEffectFirstCommand and
// kImageEffectFirstCommand (effects/core/effect_registry.h).
//
// The frame edit bar and the two timeline windows number their own buttons'
// commands (app/timeline).
#pragma once

enum AppCommand : int {
    // File.
    kCmdFileNew = 57600,
    kCmdNewFromClipboard = 32991,
    kCmdOpenBackgroundMovie = 33004,
    kCmdProjectSetup = 32972,
    kCmdFileOpen = 57601,
    kCmdLoadSample = 32794,
    kCmdFileSave = 57603,
    kCmdFileSaveAs = 57604,
    kCmdImportGifFrames = 32845,
    kCmdImportMovieFrames = 32953,
    kCmdInsertMovieFrames = 32998,
    kCmdImportImageFile = 32912,
    kCmdInsertImageFile = 32997,
    kCmdExportQuickTime = 32934,
    kCmdExportSwf = 32847,
    kCmdExportFlc = 32999,
    kCmdExportGif = 32815,
    kCmdExportAnimation = 32771,
    kCmdExportCurrentFrame = 32885,
    kCmdExportPackage = 32868,
    kCmdFilePrint = 5018,
    kCmdFilePrintPreview = 5019,
    kCmdFilePrintSetup = 57606,
    // "Area setup": in no menu; the print preview edits the placement.
    kCmdPrintArea = 32909,
    // The recent files, one command each (kRecentFileCount of them).
    kCmdFileMru1 = 57616,
    kCmdAppExit = 57665,

    // Edit.
    kCmdEditUndo = 57643,
    kCmdEditRedo = 57644,
    kCmdEditCut = 57635,
    kCmdCutFigures = 32961,
    kCmdEditCopy = 57634,
    kCmdCopyFigures = 32962,
    kCmdCopyBitmap = 32906,
    kCmdTrimPainter = 32966,
    kCmdEditPaste = 57637,
    kCmdEditSelectAll = 57642,
    kCmdRemoveSelects = 33003,
    kCmdDelete = 32778,
    kCmdDeleteFigures = 32914,
    kCmdTextToFigureText = 32957,
    kCmdFigureToCanvasSize = 32907,
    kCmdCanvasToFigureSize = 32908,
    kCmdCreateTween = 32926,
    kCmdRemoveTweenTags = 33002,
    kCmdGifInformation = 32846,
    // The view tool bar's button, which deletes as Edit's Delete does.
    kCmdDeleteButton = 32791,

    // Paint Object and Paint Filter.
    kCmdNewPainter = 32916,
    kCmdMakePainter = 32836,
    kCmdCancelSelectionArea = 33000,
    kCmdRestoreSelectionArea = 33001,
    kCmdReverseSelectionArea = 32963,
    kCmdSaveSelectionArea = 32970,
    kCmdLoadSelectionArea = 32971,
    // The paint filters: 30000 and up (paint_filter_manager.h).

    // Effect.
    kCmdKeyFrameEffect = 32974,

    // Tool.
    kCmdGroup = 32813,
    kCmdUngroup = 32814,
    kCmdAlignLeft = 32829,
    kCmdAlignRight = 32830,
    kCmdAlignTop = 32831,
    kCmdAlignBottom = 32832,
    kCmdAlignCenter = 32833,
    kCmdBringForward = 32784,
    kCmdSendBackward = 32785,
    kCmdBringToFront = 32786,
    kCmdSendToBack = 32787,
    kCmdAlignFigureTimes = 32954,
    // The figure context menu's own commands, in no main menu.
    kCmdFigureColours = 32996,
    kCmdTweenStartFigure = 32947,
    kCmdTweenEndFigure = 32948,

    // Capture.
    kCmdCaptureDesktop = 32886,
    kCmdCaptureWindow = 32887,
    kCmdCaptureRegion = 32888,
    kCmdGrabVideoFrames = 32910,
    kCmdRecordScreen = 32889,

    // Animation.
    kCmdPlayStop = 32865,
    // The Pause key; the frame edit bar's Stop button has the same number.
    kCmdStop = 922,
    kCmdNewFrameFromImage = 32799,
    // The view tool bar's button as well; the frame edit bar's Record sound
    // button has the same number.
    kCmdRecordKeyFrames = 3202,
    kCmdToggleFrameEditor = 32975,
    kCmdAnimationWizard = 32788,
    kCmdSystemSetup = 32973,

    // Audio.
    kCmdVolumeControl = 1007,
    kCmdSoundSettings = 1008,

    // View.
    kCmdTimeline = 32772,
    kCmdSceneWindow = 32776,
    kCmdSystemToolBar = 32783,
    kCmdToolWindow = 32775,
    kCmdColourTexture = 32773,
    kCmdBrushStyle = 32976,
    kCmdActualSize = 32828,
    kCmdFullCanvas = 32994,
    kCmdLoadDefaultLayout = 32958,

    // Help.
    kCmdAbout = 57664,
    kCmdHomepage = 32781,
    kCmdSupport = 32782,
    kCmdHelpFile = 57670,
};
