// The host has no display adapter (`wincheck display`).
namespace vlmtool {

int WinCheckDisplayBits() { return 0; }

}  // namespace vlmtool
