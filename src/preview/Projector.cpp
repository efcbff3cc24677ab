/*
 * Works out the sines and cosines of the view's turn and tilt once.
 */
#include "preview/Projector.h"

#include <cmath>

namespace qv {

Projector::Projector(const ViewState& view)
    : st_(std::sin(view.viewturn)),
      ct_(std::cos(view.viewturn)),
      sp_(std::sin(view.viewtilt)),
      cp_(std::cos(view.viewtilt)) {}

}  // namespace qv
