import { svelte } from '@sveltejs/vite-plugin-svelte';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [svelte()],
  // The page is served from the program's own table at "/", never from a CDN.
  base: '/',
  build: {
    target: 'es2022',
    // One small bundle: every byte is compiled into the binary.
    sourcemap: false,
    assetsInlineLimit: 0,
    // The Svelte compiler is most of a build; being told so on every build is noise.
    rolldownOptions: { checks: { pluginTimings: false } },
  },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
  },
});
