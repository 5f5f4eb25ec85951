// Sends the board's window the two messages of a shutdown that another
// program (or the user) cancelled: WM_QUERYENDSESSION, then
// WM_ENDSESSION(FALSE), as Windows sends them. Exit code: 0 when the board
// answered the query with TRUE, 1 when it refused, 2 when no board window
// was found or a message was not answered within 10 s.
#include <windows.h>

int main() {
  const HWND board = FindWindowW(L"SbMainWindow", nullptr);
  if (board == nullptr) return 2;
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(board, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000,
                           &answer))
    return 2;
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutW(board, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000,
                           &ignored))
    return 2;
  return answer ? 0 : 1;
}
