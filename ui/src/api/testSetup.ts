// Vitest set-up of every file: the interface module is the in-memory fake (src/api/fake.ts),
// cleared before each test. The interface module's own tests take the real one back with
// vi.unmock.
import { beforeEach, vi } from 'vitest';
import { fake } from './fake';

vi.mock('./index', () => import('./fake'));

beforeEach(() => fake.reset());
