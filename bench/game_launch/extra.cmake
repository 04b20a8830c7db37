# The launch benchmark runs the game itself, in-process: the app's sources without its main.
fs_with_game_app(bench_${n})
