#include "engine/io/log.h"

int main() {
  eng::log_line("dindolo: engine not wired yet");
  return 0;
}
