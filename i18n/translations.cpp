// The compiled translations are carried as resources of this library; it has no code of its own.
namespace plovis::translations {
int linked = 0;
}
