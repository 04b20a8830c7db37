# The game as the executable builds it, in process: its sources but its main.
fs_with_game_app(test_${n})
