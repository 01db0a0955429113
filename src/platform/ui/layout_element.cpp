/*
 * Registers the layout wishes under their designer names, so HorizontalLayoutGroup can read values
 * set from data.
 */
#include "platform/ui/layout_element.h"

namespace lantern {

LANTERN_REGISTER(LayoutElement) {
  t.field("ignoreLayout", &LayoutElement::ignore_layout_);
  t.field("minWidth", &LayoutElement::min_width_);
  t.field("minHeight", &LayoutElement::min_height_);
  // Bound with a getter and setter, unlike the plain fields around it.
  t.property("preferredWidth", &LayoutElement::preferred_width_, &LayoutElement::set_preferred_width);
  t.field("preferredHeight", &LayoutElement::preferred_height_);
  t.field("flexibleWidth", &LayoutElement::flexible_width_);
  t.field("flexibleHeight", &LayoutElement::flexible_height_);
}

}  // namespace lantern
