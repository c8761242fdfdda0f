// A window's title shown whole: the window manager cuts a title longer
// than the title bar leaves room for ("Keyfra... Setup"), so a small window
// is made at least as wide as its title needs.
#pragma once

class QWidget;

// The width the title bar needs for the window's title: the title in the
// title bar's font, beside the bar's icon and its three buttons.
int TitleBarWidth(const QWidget& window);
// Makes the window at least that wide, and never narrower than its layout
// needs: called once the layout holds the window's controls.
void KeepTitleWhole(QWidget& window);
