# The Windows backends, included from src/CMakeLists.txt. The real services (speech, audio
# sessions, keys, notifications, launching, listening) come in the next step; today the
# simulation and the portable program run here.
