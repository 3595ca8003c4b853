#pragma once
// Keys that a window handles for all of its controls: the help key opens the window's help
// context, and Escape closes only the windows whose Cancel button it stands for.
class QDialog;
class QWidget;

namespace vcl {

// F1 anywhere in the window opens the help file at the context.
void SetHelpContext(QWidget& window, int context);

// Escape that no control of the window took (an edit box cancelling its edit does) leaves the
// window open: for windows without a Cancel button, which close through their own commands.
void KeepOpenOnEscape(QDialog& window);

} // namespace vcl
