// The modal dialog of the framework layer: a dialog from a resource template, one handler per
// message, a modal loop of our own that ends on the quit request or on EndDialog.
#pragma once

#include <cstdint>

#include "platform/Application.h"

class CDialog {
public:
    explicit CDialog(int templateId, platform::WindowHandle parent = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // What DoModal returns when the window cannot be created (no display, no window station).
    static constexpr std::intptr_t kNotCreated = -1;

    // Creates the window, makes it the application's main window, and runs the modal loop until
    // EndDialog or a quit request (whose code the application keeps). Returns the end code, or
    // kNotCreated.
    std::intptr_t DoModal();
    void EndDialog(std::intptr_t result);

    platform::WindowHandle GetSafeHwnd() const { return window; }
    platform::WindowHandle GetDlgItem(int id) const;

protected:
    // Called once the window and its controls exist; true lets the system set the focus.
    virtual bool OnInitDialog() { return true; }
    // Esc, the close box and the system menu's close; the default ends the dialog.
    virtual void OnCancel() { EndDialog(2); }
    // Enter; ends the dialog.
    virtual void OnOK() { EndDialog(1); }
    // Any other message. Set handled to true and return the result to keep the system's default
    // from running.
    virtual std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                    bool& handled);

private:
    friend struct DialogProcedure;
    int templateId;
    platform::WindowHandle parent;
    platform::WindowHandle window = nullptr;
    bool ended = false;
    std::intptr_t endCode = 0;
};
