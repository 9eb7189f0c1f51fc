// The shell's file operation: delete, permanently or into the Recycle Bin.
#include "win32.h"
// After windows.h, which it needs.
#include <shellapi.h>

namespace kavo::os {

static_assert(fo::func_delete == FO_DELETE);
static_assert(fo::silent == FOF_SILENT && fo::noconfirmation == FOF_NOCONFIRMATION &&
              fo::allowundo == FOF_ALLOWUNDO && fo::noerrorui == FOF_NOERRORUI &&
              fo::wantnukewarning == FOF_WANTNUKEWARNING);

int sh_file_operation(ShFileOperation& op) {
    // The source is a list of names, each NUL-terminated, ended by an empty one.
    std::u16string from = op.from;
    from.push_back(u'\0');
    SHFILEOPSTRUCTW request{};
    request.hwnd = nullptr;
    request.wFunc = op.func;
    request.pFrom = win32::wide(from);
    request.pTo = nullptr;
    request.fFlags = op.flags;
    const int result = SHFileOperationW(&request);
    op.any_operations_aborted = request.fAnyOperationsAborted != FALSE;
    return result;
}

}  // namespace kavo::os
