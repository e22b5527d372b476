"""Particle-system plists in the standard key set, from a short description per file."""

from . import plist

# Looks of the particle kinds; a file's own keys override them.
_LOOKS = {
    "sparkle": {"speed": 120.0, "particleLifespan": 0.6, "startParticleSize": 24.0,
                "finishParticleSize": 4.0, "angleVariance": 180.0, "colour": (1.0, 0.9, 0.3)},
    "burst": {"speed": 260.0, "particleLifespan": 0.5, "startParticleSize": 32.0,
              "finishParticleSize": 8.0, "angleVariance": 180.0, "colour": (1.0, 0.5, 0.8)},
    "glow": {"speed": 20.0, "particleLifespan": 0.8, "startParticleSize": 40.0,
             "finishParticleSize": 10.0, "angleVariance": 180.0, "colour": (0.6, 0.9, 1.0)},
    "rise": {"speed": 90.0, "particleLifespan": 1.0, "startParticleSize": 20.0,
             "finishParticleSize": 6.0, "angleVariance": 25.0, "colour": (0.7, 1.0, 0.6)},
}


def build(entry, texture):
    """The plist dictionary of one particle file. `entry` holds "duration" (seconds, -1 endless)
    and optionally "look" and overrides of any standard key."""
    look = dict(_LOOKS[entry.get("look", "sparkle")])
    red, green, blue = look.pop("colour")
    duration = float(entry["duration"])
    emission = 40.0 if duration < 0 else max(10.0, 30.0 / max(duration, 0.1))
    lifespan = look["particleLifespan"]
    values = {
        "configName": entry["file"].rsplit("/", 1)[-1].split(".")[0],
        "duration": duration,
        "maxParticles": int(emission * lifespan) + 1,
        "emitterType": 0,
        "angle": 90.0,
        "angleVariance": look["angleVariance"],
        "speed": look["speed"],
        "speedVariance": look["speed"] * 0.3,
        "gravityx": 0.0,
        "gravityy": -60.0,
        "radialAcceleration": 0.0,
        "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0,
        "tangentialAccelVariance": 0.0,
        "particleLifespan": lifespan,
        "particleLifespanVariance": lifespan * 0.25,
        "startParticleSize": look["startParticleSize"],
        "startParticleSizeVariance": look["startParticleSize"] * 0.25,
        "finishParticleSize": look["finishParticleSize"],
        "finishParticleSizeVariance": 0.0,
        "rotationStart": 0.0,
        "rotationStartVariance": 90.0,
        "rotationEnd": 180.0,
        "rotationEndVariance": 90.0,
        "sourcePositionx": 0.0,
        "sourcePositiony": 0.0,
        "sourcePositionVariancex": 10.0,
        "sourcePositionVariancey": 10.0,
        "maxRadius": 0.0,
        "maxRadiusVariance": 0.0,
        "minRadius": 0.0,
        "minRadiusVariance": 0.0,
        "rotatePerSecond": 0.0,
        "rotatePerSecondVariance": 0.0,
        "startColorRed": red, "startColorGreen": green, "startColorBlue": blue,
        "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.1, "startColorVarianceGreen": 0.1,
        "startColorVarianceBlue": 0.1, "startColorVarianceAlpha": 0.0,
        "finishColorRed": red, "finishColorGreen": green, "finishColorBlue": blue,
        "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0,
        "finishColorVarianceBlue": 0.0, "finishColorVarianceAlpha": 0.0,
        "blendFuncSource": 770,
        "blendFuncDestination": 1,
        "textureFileName": texture,
    }
    for key, value in entry.items():
        if key not in ("file", "look", "duration", "used_by"):
            values[key] = value
    return plist.dumps(values)
