/*
 * Builds one run's state from either a filesystem path or a directory with its own listing order.
 * In both constructors `io` is declared before `console`, so `io` exists when `console` is handed
 * it.
 */
#include "show/state.hpp"

namespace tk {

ShowState::ShowState(Platform& p, std::filesystem::path dir, ShowOptions opts)
    : platform(p), directory(std::move(dir)), options(opts), console(p, io) {}

ShowState::ShowState(Platform& p, Directory dir, ShowOptions opts)
    : platform(p), directory(std::move(dir)), options(opts), console(p, io) {}

ShowState::~ShowState() = default;

}  // namespace tk
