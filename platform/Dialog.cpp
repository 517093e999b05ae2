// The parts of the modal dialog that do not depend on a window system.
#include "platform/Dialog.h"

CDialog::CDialog(int templateId_, platform::WindowHandle parent_)
    : templateId(templateId_), parent(parent_) {}

std::intptr_t CDialog::OnMessage(unsigned, std::uintptr_t, std::intptr_t, bool& handled) {
    handled = false;
    return 0;
}

void CDialog::EndDialog(std::intptr_t result) {
    ended = true;
    endCode = result;
}
