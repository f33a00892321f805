/*
 * Shows one still built-in picture, spr_phone when the layout names no sprite.
 */
#include "phone/phone_body.h"

#include <string>

#include "core/art.h"
#include "engine/app/kinds.h"

DINDOLO_KIND(phone_body, "phone_body");

void phone_body::on_create() {
  image = builtin_sprite(field<std::string>("sprite", "spr_phone"));
  image_speed = 0;
}
