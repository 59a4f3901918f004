// Keeps the platform library non-empty while its services arrive file by file.
namespace platform {
int LibraryVersion() { return 1; }
}  // namespace platform
