// Every host call failing in turn.
