#pragma once
// One render: the show run on the headless backend, its refreshes and its sound sent to the
// outputs the options ask for.

#include <csignal>

#include "render_error.hpp"
#include "render_options.hpp"

namespace tk::render {

// Writes every output or none; a failure is thrown as RenderError, and Interrupted when
// `interrupted` turned non-zero.
void run_render(const RenderOptions& options, const volatile std::sig_atomic_t* interrupted);

}  // namespace tk::render
