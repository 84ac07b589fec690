import pytest

import vornalith_fast as vf


@pytest.fixture
def fresh():
    """An empty store for the test (identifiers keep growing across tests)."""
    vf.clear_store()
    yield vf
    vf.clear_store()
