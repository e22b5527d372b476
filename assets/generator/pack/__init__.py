"""The placeholder asset pack generator: writers for each file format and the pack builder."""
