# The factory presets, in the order preset browsers list them. Each key is the
# name of a data file beside this one (<key>.json: name, style, a one-line
# description and the saved-state document), and it is also the preset's load
# key in hosts, so a key never changes once released.
set(ZUMBAK_FACTORY_PRESETS
  init
  circuit-breaker
  warehouse-floor
  late-basement
  steel-conveyor
  thin-line
  corner-cipher
  dusty-crates
  glitter-floor
  pocket-knife
  garage-amp
  slow-candle
  one-drop-sunday
  yard-bounce
  beach-road
  avenue-parade
  lagos-morning
  broken-window
  back-porch-shuffle
  trunk-rattle
  neon-arcade
  swing-avenue
  two-step-night
  rapid-transit
  ballroom-step
  slow-motion-bounce
)
