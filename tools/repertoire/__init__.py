"""Generators of the board's embedded clips, pictures, icon and click sound."""
